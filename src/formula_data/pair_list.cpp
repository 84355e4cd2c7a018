#include "pair_list.h"

#include "pinyin.h"

#include <algorithm>

void PairList::addName(const QString& name)
{
    // The same name again, as in consecutive lines of one province, gives the same entry.
    if (!m_entries.empty() && m_entries.back().name == name)
        return;
    Entry entry;
    entry.initials = PinyinInitials(name);
    entry.name = name;
    entry.text = entry.initials + QLatin1Char('=') + name;
    entry.folded = entry.text.toCaseFolded();
    m_entries.push_back(std::move(entry));
    m_settled = false;
}

// Sorted without regard to letter case; of entries equal in that sense the first added stays.
void PairList::settle() const
{
    if (m_settled)
        return;
    // Comparing folded texts orders like QString::compare without regard to case, without
    // folding every character again in each of the n log n comparisons.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const Entry& a, const Entry& b) { return a.folded < b.folded; });
    const auto last = std::unique(m_entries.begin(), m_entries.end(),
                                  [](const Entry& a, const Entry& b) { return a.folded == b.folded; });
    m_entries.erase(last, m_entries.end());
    m_settled = true;
}

QStringList PairList::names() const
{
    settle();
    QStringList result;
    result.reserve(size());
    for (const Entry& e : m_entries)
        result.append(e.name);
    return result;
}

QStringList PairList::namesMatching(const QString& key) const
{
    settle();
    QStringList result;
    for (const Entry& e : m_entries) {
        if (e.initials.startsWith(key, Qt::CaseSensitive))
            result.append(e.name);
    }
    return result;
}

bool PairList::containsName(const QString& name) const
{
    settle();
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.name == name; });
}

QStringList PairList::entries() const
{
    settle();
    QStringList result;
    result.reserve(size());
    for (const Entry& e : m_entries)
        result.append(e.text);
    return result;
}

QString SearchKey(const QString& typedText)
{
    QString text = typedText.trimmed();
    for (QChar& ch : text) {
        if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'))
            ch = QChar(ch.unicode() - 'a' + 'A');
    }
    return PinyinInitials(text);
}
