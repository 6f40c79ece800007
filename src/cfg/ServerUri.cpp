#include "cfg/ServerUri.h"

#include <QUrl>

namespace k7 {

namespace {

const QString kHidden = QStringLiteral("***");

// The password of "scheme://user:password@host...", if any.
void hideUserPassword(QString& uri)
{
    const qsizetype authority = uri.indexOf(QLatin1String("//"));
    if (authority < 0)
        return;
    const qsizetype start = authority + 2;
    qsizetype end = uri.size();
    for (const QChar stop : {u'/', u'?', u'#'}) {
        const qsizetype at = uri.indexOf(stop, start);
        if (at >= 0)
            end = std::min(end, at);
    }
    // The last "@" of the authority: a password may hold "@" unencoded.
    const qsizetype at = uri.lastIndexOf(QLatin1Char('@'), end - 1);
    if (at < start)
        return;
    const qsizetype colon = uri.indexOf(QLatin1Char(':'), start);
    if (colon >= 0 && colon < at)
        uri.replace(colon + 1, at - colon - 1, kHidden);
}

// The value of every "password=" parameter after the "?".
void hidePasswordParameters(QString& uri)
{
    const qsizetype query = uri.indexOf(QLatin1Char('?'));
    if (query < 0)
        return;
    qsizetype from = query + 1;
    while (from < uri.size()) {
        qsizetype end = uri.indexOf(QLatin1Char('&'), from);
        if (end < 0)
            end = uri.size();
        const QString key = QStringLiteral("password=");
        if (QStringView(uri).sliced(from, end - from).startsWith(key, Qt::CaseInsensitive)) {
            const qsizetype value = from + key.size();
            uri.replace(value, end - value, kHidden);
            end = value + kHidden.size();
        }
        from = end + 1;
    }
}

}  // namespace

bool IsServerUri(const QString& name)
{
    return name.startsWith(QLatin1String("postgresql:"), Qt::CaseInsensitive)
        || name.startsWith(QLatin1String("postgres:"), Qt::CaseInsensitive);
}

QString DatabaseNameForDisplay(const QString& name)
{
    if (!IsServerUri(name))
        return name;
    QString shown = name;
    hideUserPassword(shown);
    hidePasswordParameters(shown);
    return shown;
}

QString ServerDatabaseName(const QString& uri)
{
    const QString path = uri.section(QLatin1Char('?'), 0, 0);
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return QUrl::fromPercentEncoding(last.toUtf8());
}

}  // namespace k7
