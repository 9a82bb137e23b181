// The meeting tree's personal-document actions use this pieces: "Benutzer-Dokument verknüpfen"
// opens the select-document dialog, the picture actions go through TPhotoHelper. Registered once at start.
#include "eListViewMeetingObjects.h"
#include "fDialogSelectUserDocument.h"
#include "uPhotoHelper.h"

namespace {

// Initialising a namespace-scope constant with an immediately run lambda fills the meeting tree's
// hooks during static initialisation; nothing in this file reads the value.
const bool Registered = [] {
    TMeetingObjectsHooks& hooks = MeetingObjectsHooks();
    hooks.SelectUserDocument = [](QWidget* AOwner, IAppFormActions* AActions, const TBaseObject& AContextObject) {
        TfrmDialogBasic::Show<TfrmDialogSelectUserDocument>(
            AOwner, QStringLiteral("Benutzer-Dokument auswählen"),
            [AContextObject](TfrmDialogSelectUserDocument* ADialog) {
                ADialog->AddUserDocumentLinkForObject(AContextObject);
            },
            AActions);
    };
    hooks.PhotoSourceAvailable = [](bool AFromLibrary) {
        return AFromLibrary ? TPhotoHelper::SupportsTakePhotoFromLibrary()
                            : TPhotoHelper::SupportsTakePhotoFromCamera();
    };
    // Relies on the photo calls running the callback synchronously: written is true only if a PDF
    // was saved before the call returns. A cancel leaves it false, and the camera call throws
    // instead of returning.
    hooks.TakePhoto = [](QWidget*, bool AFromLibrary, const QString& ATargetFile) {
        bool written = false;
        const TPhotoTakenEvent done = [&written](QObject*, const QString&, int) { written = true; };
        if (AFromLibrary)
            TPhotoHelper::TakePhotoFromLibraryAsPdf(ATargetFile, 0, done);
        else
            TPhotoHelper::TakePhotoFromCameraAsPdf(ATargetFile, 0, done);
        return written;
    };
    return true;
}();

} // namespace
