#include "uInstanceURL.h"

#include "dOzkRest.h"
#include "uSupport.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

const QString Http = QStringLiteral("http://");
const QString Https = QStringLiteral("https://");

// An address the dialog accepts: scheme, a host with at least one dot, optional URL characters.
const QString ValidURLPattern =
    QStringLiteral(R"(^((http|https):\/\/[\w\-_]+(\.[\w\-_]+)+([\w\-\.,@?^=%&:/~\+#]*[\w\-\@?^=%&/~\+#])?)$)");

// While an address is typed, its host may still become one of this computer ("http://12" on the way to
// "http://127.0.0.1"); plain http stays until it no longer can.
bool CouldBecomeLoopbackHost(const QString& AAfterScheme) {
    if (AAfterScheme.startsWith(u'[')) {
        const qsizetype close = AAfterScheme.indexOf(u']');
        return QStringLiteral("[::1]").startsWith(close < 0 ? AAfterScheme : AAfterScheme.left(close + 1));
    }
    static const QRegularExpression hostEnd(QStringLiteral("[/?#:]"));
    static const QRegularExpression loopbackIPv4Prefix(QStringLiteral(R"(^127(\.[0-9]{0,3}){0,3}$)"));
    const qsizetype end = AAfterScheme.indexOf(hostEnd);
    const QString host = end < 0 ? AAfterScheme : AAfterScheme.left(end);
    return QStringLiteral("localhost").startsWith(host, Qt::CaseInsensitive) ||
           QStringLiteral("127").startsWith(host) || loopbackIPv4Prefix.match(host).hasMatch();
}

// Every "http://" becomes "https://", except a leading one whose host is this computer (or, while typing,
// may still become it).
QString RewriteHttp(QString AText, bool ATyping) {
    const bool keepLeading = AText.startsWith(Http) &&
                             (IsLoopbackURL(AText) || (ATyping && CouldBecomeLoopbackHost(AText.mid(Http.size()))));
    qsizetype from = keepLeading ? Http.size() : 0;
    for (qsizetype at = AText.indexOf(Http, from); at >= 0; at = AText.indexOf(Http, from)) {
        AText.replace(at, Http.size(), Https);
        from = at + Https.size();
    }
    return AText;
}

} // namespace

bool IsLoopbackURL(const QString& AText) {
    const QUrl url(AText, QUrl::TolerantMode);
    return url.isValid() && !url.host().isEmpty() && IsLoopbackHost(url.host());
}

TNormalizedURL NormalizeInstanceURL(const QString& AText, int ACaret) {
    // A page address copied from the browser ("…/bi/Sitzung.mvc/Details/7") is cut back to the site.
    static const QRegularExpression mvcWithPath(QStringLiteral(R"([^/]+\.mvc/.*)"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression mvcAtEnd(QStringLiteral(R"([^/]+\.mvc$)"),
                                             QRegularExpression::CaseInsensitiveOption);

    QString text = AText.toLower();
    text.replace(u'\\', u'/');
    text.remove(mvcWithPath);
    text.remove(mvcAtEnd);

    // Plain http stays only where the client allows it: a leading scheme naming this computer.
    text = RewriteHttp(text, true);

    const int fromEnd = qBound(0, int(AText.size()) - ACaret, int(AText.size()));
    return {text, qBound(0, int(text.size()) - fromEnd, int(text.size()))};
}

QString CompleteInstanceURL(const QString& AText) {
    QString text = AText.trimmed();
    if (text.isEmpty())
        return text;
    if (!text.startsWith(Http, Qt::CaseInsensitive) && !text.startsWith(Https, Qt::CaseInsensitive))
        text.prepend(Https);
    if (text.startsWith(Http))
        text = RewriteHttp(text, false);
    const qsizetype hostStart = text.indexOf(QStringLiteral("://")) + 3;
    while (text.size() > hostStart && text.endsWith(u'/'))
        text.chop(1);
    return text;
}

bool IsValidInstanceURL(const QString& AText) { return RegExMatches(AText, ValidURLPattern, true); }
