// Relative paths of the instance folder, in their stored form with backslashes.
#include "uDatabase.h"

namespace {
// The same backslash is used on every platform, so the stored relative names match whatever the
// system, and PageTextFiles converts the paths it finds to this form.
const QString Sep = QStringLiteral("\\");
}

QString GetClientDir(const QString& AClientID) { return QStringLiteral("c") + AClientID + Sep; }

QString GetMeetingDir(const QString& AClientID, const QString& AMeetingID) {
    return GetClientDir(AClientID) + QStringLiteral("m") + AMeetingID + Sep;
}

QString GetAgendaItemDir(const QString& AClientID, const QString& AMeetingID) {
    return GetMeetingDir(AClientID, AMeetingID) + QStringLiteral("ai") + Sep;
}

QString GetWebDocumentFilename(const QString& AClientID, const QString& ADocumentID) {
    return GetClientDir(AClientID) + QStringLiteral("doc") + ADocumentID;
}

QString GetMeetingFilename(const QString& AClientID, const QString& AMeetingID) {
    return GetMeetingDir(AClientID, AMeetingID) + QStringLiteral("m") + AMeetingID;
}

QString GetMeetingDocumentFilename(const QString& AClientID, const QString& AMeetingID, const QString& ADocumentID) {
    return GetMeetingDir(AClientID, AMeetingID) + QStringLiteral("docm") + ADocumentID;
}

QString GetAgendaItemFilename(const QString& AClientID, const QString& AMeetingID, const QString& AAgendaItemID) {
    return GetAgendaItemDir(AClientID, AMeetingID) + QStringLiteral("ai") + AAgendaItemID;
}

// The agenda item ID is not used: all agenda item documents of a meeting share one "ai" folder and
// differ only by document ID. Example: client 1, meeting 2, document 5 gives "c1\m2\ai\docai5".
QString GetAgendaItemDocumentFilename(const QString& AClientID, const QString& AMeetingID,
                                      const QString& /*AAgendaItemID*/, const QString& ADocumentID) {
    return GetAgendaItemDir(AClientID, AMeetingID) + QStringLiteral("docai") + ADocumentID;
}

QString GetUserDocumentFilename(const QString& ADocumentID) {
    return QStringLiteral("docs") + Sep + QStringLiteral("usrdoc") + ADocumentID;
}

// Up to the first three characters of the version ID become nested folders. Example: "abcd" gives
// "versions\a\b\c\verabcd", "ab" gives "versions\a\b\verab", and an empty ID gives "versions\ver".
QString GetPDFVersionFilename(const QString& AVersionID) {
    QString path = QStringLiteral("versions") + Sep;
    for (int i = 0; i < 3 && i < AVersionID.size(); ++i)
        path += AVersionID.at(i) + Sep;
    return path + QStringLiteral("ver") + AVersionID;
}
