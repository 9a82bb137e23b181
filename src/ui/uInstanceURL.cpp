#include "uInstanceURL.h"

#include "dOzkRest.h"
#include "uSupport.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

const QString Http = QStringLiteral("http://");
const QString Https = QStringLiteral("https://");

// An address the dialog accepts: scheme, a host with at least one dot, optional URL characters.
const QString ValidURLPattern = QStringLiteral(
    R"(^((http|https):\/\/[\w\-_]+(\.[\w\-_]+)+([\w\-\.,@?^=%&:/~\+#]*[\w\-\@?^=%&/~\+#])?)$)");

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
    const bool keepLeadingHttp = text.startsWith(Http) && IsLoopbackURL(text);
    qsizetype from = keepLeadingHttp ? Http.size() : 0;
    for (qsizetype at = text.indexOf(Http, from); at >= 0; at = text.indexOf(Http, from)) {
        text.replace(at, Http.size(), Https);
        from = at + Https.size();
    }

    const int fromEnd = qBound(0, int(AText.size()) - ACaret, int(AText.size()));
    return {text, qBound(0, int(text.size()) - fromEnd, int(text.size()))};
}

QString CompleteInstanceURL(const QString& AText) {
    QString text = AText.trimmed();
    if (text.isEmpty())
        return text;
    if (!text.startsWith(Http, Qt::CaseInsensitive) && !text.startsWith(Https, Qt::CaseInsensitive))
        text.prepend(Https);
    const qsizetype hostStart = text.indexOf(QStringLiteral("://")) + 3;
    while (text.size() > hostStart && text.endsWith(u'/'))
        text.chop(1);
    return text;
}

bool IsValidInstanceURL(const QString& AText) { return RegExMatches(AText, ValidURLPattern, true); }
