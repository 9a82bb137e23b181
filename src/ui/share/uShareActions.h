#pragma once
// TShareActions: what the share button does with the file of a view, without the button: open it with the
// associated program, save a copy, print it. Before each action the owner names the file (and may hand its
// content in memory, so a document shown from the encrypted store needs no plain file); after each action,
// also a failed one, a source the owner asked to delete is wiped. Plain copies (for another program, for
// printing a non-PDF) go to the private temporary folder and are wiped after use.
//
// Thread: user-interface thread. Errors: EShareError with the German message the user sees; engine and
// file errors pass through.

#include "uErrors.h"
#include "uPrinterSupport.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QPrinter;

class EShareError : public Exception {
public:
    using Exception::Exception;
};

// The file to share, named by the owner at the moment of use.
struct TShareFileInfo {
    QString Fullname;                     // the file; with HasContent only its extension counts
    QString FileDesc;                     // description: the name the user sees
    bool DeleteSourceAfterAction = false; // wipe Fullname after the action
    bool HasContent = false;              // Content is the file (nothing plain on disk)
    QByteArray Content;
};
using TRequestFileInfoProc = std::function<void(TShareFileInfo& AInfo)>;

// The platform's dialogs and services; tests replace them.
struct TSharePlatform {
    // Save dialog in AFolder proposing AName with the filter; empty when cancelled.
    std::function<QString(const QString& AFolder, const QString& AName, const QString& AFilter)> SaveFileName;
    // Print dialog on APrinter for pages 1..AChoice.ToPage (range selectable); fills AChoice; false when
    // cancelled. For non-PDF files only the printer counts.
    std::function<bool(QPrinter& APrinter, TPrintChoice& AChoice)> PrintDialog;
    // Opens a file with the associated program; false and an error code when that fails.
    std::function<bool(const QString& AFileName, int& AError)> OpenWith;
    std::function<void(const QString& AText)> Inform;
    QString DocumentsFolder;
    // The real dialogs and services (QFileDialog, QPrintDialog, xdg-open, TMessageDialogs::Info).
    static TSharePlatform Default();
};

class TShareActions {
public:
    explicit TShareActions(TSharePlatform APlatform);
    ~TShareActions();
    TShareActions(const TShareActions&) = delete;
    TShareActions& operator=(const TShareActions&) = delete;

    void SetOnRequestFileInfo(TRequestFileInfoProc AProc) { FOnRequestFileInfo = std::move(AProc); }
    TSharePlatform& Platform() { return FPlatform; }

    void Open();
    void Save();
    void Print();
    // The menu closed: the copy opened with another program is wiped.
    void ClosePopup();
    QString TempFile() const { return FTempFile; }

    // The name the user sees: the description without characters file systems forbid, cut to 120
    // characters, with the file's extension.
    static QString DisplayName(const QString& AFileDesc, const QString& AFullname);

private:
    void Run(const std::function<void(const TShareFileInfo&)>& AAction);
    void WipeTempFile();
    // A plain copy in the private temporary folder under the display name (unique), wiped by the caller.
    QString WriteTempCopy(const TShareFileInfo& AInfo);
    void PrintPdf(const TShareFileInfo& AInfo);
    void PrintOther(const TShareFileInfo& AInfo);

    TSharePlatform FPlatform;
    TRequestFileInfoProc FOnRequestFileInfo;
    QString FTempFile;
};
