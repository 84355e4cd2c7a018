#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// A region list for the initials search: entries "INITIALS=Name" (北京 gives "BJ=北京"), kept sorted by
// the whole entry text without regard to letter case. An entry equal to one already present is not
// added, so a name that comes from both the database and the user's file is listed once.
class PairList
{
public:
    void clear()
    {
        m_entries.clear();
        m_settled = true;
    }
    // The caller passes the name already trimmed.
    void addName(const QString& name);

    QStringList names() const;
    // Names whose initials begin with key, compared exactly; initials shorter than key never match.
    QStringList namesMatching(const QString& key) const;
    bool containsName(const QString& name) const;
    int size() const
    {
        settle();
        return static_cast<int>(m_entries.size());
    }
    // The entries as "INITIALS=Name", in list order.
    QStringList entries() const;

private:
    struct Entry
    {
        QString text; // initials + "=" + name: the sort key
        QString folded; // text.toCaseFolded(): sorting compares it, not text without regard to case
        QString initials;
        QString name;
    };
    // Names are collected unsorted and sorted once when the list is next read: a sorted insert
    // per name made long user formula files take quadratic time.
    void settle() const;
    mutable std::vector<Entry> m_entries;
    mutable bool m_settled = true;
};

// Search key of the text typed into a region box: the initials of the trimmed text with a to z in
// upper case, so "bj", "BJ" and "北京" all give "BJ".
QString SearchKey(const QString& typedText);
