/*
 * Takes paths apart and matches names purely as text. The path functions go by the position of
 * '/', so a trailing '/' decides whether the last part counts as a folder or a file name.
 * MatchWildcard is independent of them and keeps its whole state in local positions.
 */
#include "publish/files/PathHelpers.h"

bool EnsureTrailingSeparator(QString &path)
{
    if (path.isEmpty())
        return false;
    if (!path.endsWith(QLatin1Char('/')))
        path.append(QLatin1Char('/'));
    path.replace(QLatin1String("//"), QLatin1String("/"));
    return true;
}

QString GetFileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString GetFileTitleOf(const QString &path)
{
    const QString name = GetFileNameOf(path);
    // The first dot counts even at the start, so ".profile" gives an empty title.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString GetFolderOf(const QString &path)
{
    const qsizetype last = path.lastIndexOf(QLatin1Char('/'));
    return last < 0 ? QString() : path.left(last + 1);
}

QString GetLastFolderName(const QString &path)
{
    const qsizetype last = path.lastIndexOf(QLatin1Char('/'));
    if (last <= 0)
        return QString();
    const qsizetype before = path.lastIndexOf(QLatin1Char('/'), last - 1);
    if (before < 0)
        return QString();
    // For "/a/b/c.jpg" last is 4 and before is 2, which gives "b".
    return path.mid(before + 1, last - before - 1);
}

bool MatchWildcard(const QString &pattern, const QString &name)
{
    // Classic backtracking match: only the most recent '*' is ever retried,
    // which is enough because a later '*' can absorb whatever an earlier one
    // would have. Runs in O(pattern × name) at worst.
    const auto at = [](const QString &s, qsizetype i) {
        // Past the end this gives a null character, so the loops may look beyond the pattern
        // without a range check.
        return i < s.size() ? s.at(i).toUpper() : QChar();
    };
    qsizetype p = 0;
    qsizetype n = 0;
    // Text before the first '*' has to match in place, as there is no star yet to retry from.
    while (n < name.size() && at(pattern, p) != QLatin1Char('*')) {
        if (at(pattern, p) != at(name, n) && at(pattern, p) != QLatin1Char('?'))
            return false;
        ++p;
        ++n;
    }
    qsizetype starPattern = -1;
    qsizetype starName = 0;
    while (n < name.size()) {
        if (at(pattern, p) == QLatin1Char('*')) {
            if (++p >= pattern.size())
                return true;
            starPattern = p;
            starName = n + 1;
        } else if (at(pattern, p) == at(name, n) || at(pattern, p) == QLatin1Char('?')) {
            ++p;
            ++n;
        } else {
            // Lets the star take one more character and tries again. With "*ab" on "aab", 'b'
            // fails against the second 'a'; matching restarts at that 'a' and succeeds.
            p = starPattern;
            n = starName++;
        }
    }
    // Stars left over match nothing, so "a**" accepts "a".
    while (at(pattern, p) == QLatin1Char('*'))
        ++p;
    return p >= pattern.size();
}
