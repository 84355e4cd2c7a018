#include "pair_list.h"

#include "pinyin.h"

#include <algorithm>

void PairList::addName(const QString& name)
{
    Entry entry;
    entry.initials = PinyinInitials(name);
    entry.name = name;
    entry.text = entry.initials + QLatin1Char('=') + name;
    const auto pos =
        std::lower_bound(m_entries.begin(), m_entries.end(), entry.text, [](const Entry& e, const QString& text) {
            return QString::compare(e.text, text, Qt::CaseInsensitive) < 0;
        });
    if (pos != m_entries.end() && QString::compare(pos->text, entry.text, Qt::CaseInsensitive) == 0)
        return;
    m_entries.insert(pos, std::move(entry));
}

QStringList PairList::names() const
{
    QStringList result;
    result.reserve(size());
    for (const Entry& e : m_entries)
        result.append(e.name);
    return result;
}

QStringList PairList::namesMatching(const QString& key) const
{
    QStringList result;
    for (const Entry& e : m_entries) {
        if (e.initials.startsWith(key, Qt::CaseSensitive))
            result.append(e.name);
    }
    return result;
}

bool PairList::containsName(const QString& name) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.name == name; });
}

QStringList PairList::entries() const
{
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
