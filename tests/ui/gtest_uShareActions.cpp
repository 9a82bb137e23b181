// The share actions without the button: display name, temporary copies, the delete-source rule, saving
// that never overwrites, PDF documents handed to lp as PDF (a stand-in lp on PATH keeps what reaches it,
// read back with poppler's pdftotext), PDF printing in page order for a printer that refuses PDF (printed to
// a PDF file and read back with poppler) and other files handed to lp.
#include "uShareActions.h"

#include "uFPdf.h"

#include "uTestPdf.h"
#include "uSupport.h"
#include "uTestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

inline void PrintTo(const QString& AText, std::ostream* AOut) { *AOut << AText.toStdString(); }

namespace {

QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "test_ui_shareactions";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return app;
}

QStringList FilesIn(const QString& AFolder) {
    QStringList files;
    QDirIterator it(AFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// Three pages whose ink grows with the page number (2, 20 and 45 lines), so a printed page is
// recognised by its brightness.
QByteArray ThreePages() {
    QList<TTestPage> pages;
    for (int lines : {2, 20, 45}) {
        TTestPage page = MakeTextPage(pages.size() + 1, lines);
        pages << page;
    }
    return MakeTestPdf(pages, QStringLiteral("Niederschrift"));
}

class ShareActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(FDir.isValid());
        qputenv("XDG_RUNTIME_DIR", FDir.filePath(QStringLiteral("run")).toUtf8());
        QDir().mkpath(FDir.filePath(QStringLiteral("run")));
        QDir().mkpath(FDir.filePath(QStringLiteral("docs")));
        TSharePlatform platform;
        platform.DocumentsFolder = FDir.filePath(QStringLiteral("docs"));
        platform.SaveFileName = [this](const QString& AFolder, const QString& AName, const QString& AFilter) {
            FSaveDialog << AFolder << AName << AFilter;
            return FSaveAnswer;
        };
        platform.PrintDialog = [this](QPrinter& APrinter, TPrintChoice& AChoice) {
            FDialogMaxPage = AChoice.ToPage;
            ++FPrintDialogs;
            APrinter.setOutputFormat(QPrinter::PdfFormat);
            APrinter.setOutputFileName(FDir.filePath(QStringLiteral("druck.pdf")));
            APrinter.setResolution(72);
            const int max = AChoice.ToPage;
            AChoice = FChoice;
            if (!AChoice.PageRange)
                AChoice.ToPage = max;
            return FPrintAnswer;
        };
        platform.OpenWith = [this](const QString& AFile, int& AError) {
            FOpened << AFile;
            FOpenedContent = ReadAll(AFile);
            AError = 2;
            return FOpenAnswer;
        };
        platform.Inform = [this](const QString& AText) { FInfos << AText; };
        FShare = std::make_unique<TShareActions>(platform);
        FShare->SetOnRequestFileInfo([this](TShareFileInfo& AInfo) { AInfo = FInfo; });
        // No test reaches a real print system: the stand-in lp keeps its arguments and the job it reads, and
        // refuses the job (as a printer that takes no PDF) unless LP_TAKES is set.
        const QString bin = FDir.filePath(QStringLiteral("lpbin"));
        QDir().mkpath(bin);
        WriteAll(bin + QStringLiteral("/lp"),
                 QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\ncat > '%2'\n"
                                "[ -n \"$LP_TAKES\" ] && exit 0\necho 'lp: Unsupported document-format' >&2\nexit 1\n")
                     .arg(LpArguments(), LpJob())
                     .toUtf8());
        QFile::setPermissions(bin + QStringLiteral("/lp"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        FOldPath = qgetenv("PATH");
        qputenv("PATH", bin.toUtf8() + ':' + FOldPath);
    }
    void TearDown() override {
        qputenv("PATH", FOldPath);
        qunsetenv("LP_TAKES");
    }
    QString LpArguments() const { return FDir.filePath(QStringLiteral("lp-arguments")); }
    QString LpJob() const { return FDir.filePath(QStringLiteral("lp-job")); }

    QString Temp() const { return GetTempDir(); }
    // A plain source file that the owner asks to have deleted after the action.
    void ShareFile(const QString& AName, const QByteArray& AContent, bool ADelete) {
        FInfo = {};
        FInfo.Fullname = FDir.filePath(AName);
        FInfo.FileDesc = QStringLiteral("Sitzung vom 12.03.");
        FInfo.DeleteSourceAfterAction = ADelete;
        WriteAll(FInfo.Fullname, AContent);
    }
    void ShareContent(const QString& AName, const QByteArray& AContent) {
        FInfo = {};
        FInfo.Fullname = AName;
        FInfo.FileDesc = QStringLiteral("Vorlage");
        FInfo.HasContent = true;
        FInfo.Content = AContent;
    }
    QString Error(const std::function<void()>& AAction) {
        try {
            AAction();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    }
    // Brightness of each page of the printed file as poppler renders it.
    QList<double> PrintedPageBrightness() {
        const QString prefix = FDir.filePath(QStringLiteral("seite"));
        EXPECT_EQ(
            RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("12"), QStringLiteral("-gray"),
                                                 FDir.filePath(QStringLiteral("druck.pdf")), prefix}),
            0);
        QList<double> result;
        QStringList files = QDir(FDir.path()).entryList({QStringLiteral("seite-*.pgm")}, QDir::Files, QDir::Name);
        for (const QString& f : files) {
            const QImage image(FDir.filePath(f));
            double sum = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    sum += qGray(image.pixel(x, y));
            result << sum / (image.width() * image.height());
            QFile::remove(FDir.filePath(f));
        }
        return result;
    }

    QTemporaryDir FDir;
    std::unique_ptr<TShareActions> FShare;
    TShareFileInfo FInfo;
    QStringList FSaveDialog;
    QString FSaveAnswer;
    TPrintChoice FChoice;
    bool FPrintAnswer = true;
    int FPrintDialogs = 0;
    int FDialogMaxPage = 0;
    QStringList FOpened;
    QByteArray FOpenedContent;
    bool FOpenAnswer = true;
    QStringList FInfos;
    QByteArray FOldPath;
};

TEST(ShareDisplayName, IsCleanedThenCutTo120Characters) {
    const QString longDesc = QStringLiteral("Beschluss/Vorlage: ") + QString(300, u'x');
    const struct {
        QString Desc;
        QString Fullname;
        QString Expected;
    } cases[] = {
        {QStringLiteral("Haushalt 2025"), QStringLiteral("/tmp/a/file.pdf"), QStringLiteral("Haushalt 2025.pdf")},
        {longDesc, QStringLiteral("c:x.docx"),
         (QStringLiteral("BeschlussVorlage ") + QString(300, u'x')).left(120) + QStringLiteral(".docx")},
        {QStringLiteral("a*b?c\"d<e>f|g\\h"), QStringLiteral("/x/y.tar.gz"), QStringLiteral("abcdefgh.gz")},
        {QStringLiteral("ohne"), QStringLiteral("/x/.versteckt/datei"), QStringLiteral("ohne")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TShareActions::DisplayName(c.Desc, c.Fullname), c.Expected) << c.Desc.toStdString();
    EXPECT_EQ(TShareActions::DisplayName(longDesc, QStringLiteral("a.pdf")).size(), 124);
}

TEST_F(ShareActionsTest, NoFileIsAnErrorForEveryAction) {
    for (auto action : {&TShareActions::Open, &TShareActions::Save, &TShareActions::Print}) {
        FInfo = {};
        EXPECT_EQ(Error([&] { (FShare.get()->*action)(); }), QStringLiteral("Es wurde keine Datei übergeben."));
    }
}

// Saving proposes the display name in the documents folder, never replaces a file, and wipes a source the
// owner asked to delete after success and after failure alike.
TEST_F(ShareActionsTest, SaveNeverOverwritesAndDeletesTheSourceAsAsked) {
    const QString existing = FDir.filePath(QStringLiteral("docs/vorhanden.pdf"));
    WriteAll(existing, "alter Inhalt");
    ShareFile(QStringLiteral("quelle.pdf"), "neuer Inhalt", true);
    FSaveAnswer = existing;
    EXPECT_EQ(Error([&] { FShare->Save(); }), QStringLiteral("Diese Datei existiert bereits"));
    EXPECT_EQ(ReadAll(existing), QByteArray("alter Inhalt"));
    EXPECT_FALSE(QFile::exists(FInfo.Fullname)); // deleted though the action failed
    EXPECT_EQ(FSaveDialog, (QStringList{FDir.filePath(QStringLiteral("docs")), QStringLiteral("Sitzung vom 12.03..pdf"),
                                        QStringLiteral("PDF (*.pdf)")}));

    ShareFile(QStringLiteral("quelle.pdf"), "neuer Inhalt", false);
    FSaveAnswer = FDir.filePath(QStringLiteral("docs/neu.pdf"));
    EXPECT_EQ(Error([&] { FShare->Save(); }), QString());
    EXPECT_EQ(ReadAll(FSaveAnswer), QByteArray("neuer Inhalt"));
    EXPECT_TRUE(QFile::exists(FInfo.Fullname)); // kept: not asked to delete
    EXPECT_EQ(FInfos, QStringList{QStringLiteral("Die Datei wurde unter %1 gespeichert.").arg(FSaveAnswer)});

    // Content held in memory is written as it is; a cancelled dialog writes nothing.
    ShareContent(QStringLiteral("version"), "aus dem Speicher");
    FSaveAnswer = FDir.filePath(QStringLiteral("docs/speicher"));
    EXPECT_EQ(Error([&] { FShare->Save(); }), QString());
    EXPECT_EQ(ReadAll(FSaveAnswer), QByteArray("aus dem Speicher"));
    FSaveAnswer.clear();
    EXPECT_EQ(Error([&] { FShare->Save(); }), QString());
    EXPECT_EQ(FInfos.size(), 2);
}

// Open writes a copy under the display name into the private temporary folder; it lives until the next
// action or until the menu closes, and a failing start is reported with its code.
TEST_F(ShareActionsTest, OpenUsesAWipedTemporaryCopy) {
    ShareContent(QStringLiteral("x.pdf"), "Inhalt zum Öffnen");
    EXPECT_EQ(Error([&] { FShare->Open(); }), QString());
    ASSERT_EQ(FOpened.size(), 1);
    EXPECT_EQ(FOpened[0], Temp() + QStringLiteral("Vorlage.pdf"));
    EXPECT_EQ(FOpenedContent, QByteArray("Inhalt zum Öffnen"));
    EXPECT_EQ(FShare->TempFile(), FOpened[0]);
    EXPECT_TRUE(QFile::exists(FOpened[0]));
    FShare->ClosePopup();
    EXPECT_FALSE(QFile::exists(FOpened[0]));
    EXPECT_TRUE(FShare->TempFile().isEmpty());
    // A file of the same name already there is not touched: the copy gets a unique name.
    WriteAll(Temp() + QStringLiteral("Vorlage.pdf"), "fremd");
    FOpenAnswer = false;
    EXPECT_EQ(Error([&] { FShare->Open(); }), QStringLiteral("Es ist ein Fehler aufgetreten (Fehler 2)"));
    EXPECT_EQ(FOpened.value(1), Temp() + QStringLiteral("Vorlage2.pdf"));
    // The next action wipes the previous copy.
    EXPECT_EQ(Error([&] { FShare->Open(); }), QStringLiteral("Es ist ein Fehler aufgetreten (Fehler 2)"));
    EXPECT_EQ(FOpened.value(2), FOpened[1]); // its name was free again
    FShare->ClosePopup();
    EXPECT_EQ(FilesIn(Temp()), QStringList{Temp() + QStringLiteral("Vorlage.pdf")});
    EXPECT_EQ(ReadAll(Temp() + QStringLiteral("Vorlage.pdf")), QByteArray("fremd"));
}

TEST_F(ShareActionsTest, ProtectedOrPagelessPdfsAreNotPrinted) {
    const QString plain = FDir.filePath(QStringLiteral("offen.pdf"));
    const QString locked = FDir.filePath(QStringLiteral("geschuetzt.pdf"));
    WriteAll(plain, ThreePages());
    ASSERT_EQ(RunTool(QStringLiteral("qpdf"),
                      {QStringLiteral("--encrypt"), QString(), QStringLiteral("besitzer"), QStringLiteral("256"),
                       QStringLiteral("--print=none"), QStringLiteral("--"), plain, locked}),
              0);
    ShareContent(QStringLiteral("a.pdf"), ReadAll(locked));
    EXPECT_EQ(Error([&] { FShare->Print(); }),
              QStringLiteral("Das PDF ist geschützt und kann nicht ausgedruckt werden."));
    // Any restriction counts, not only printing.
    const QString noCopy = FDir.filePath(QStringLiteral("kopierschutz.pdf"));
    ASSERT_EQ(RunTool(QStringLiteral("qpdf"),
                      {QStringLiteral("--encrypt"), QString(), QStringLiteral("besitzer"), QStringLiteral("256"),
                       QStringLiteral("--extract=n"), QStringLiteral("--"), plain, noCopy}),
              0);
    ShareContent(QStringLiteral("a.pdf"), ReadAll(noCopy));
    EXPECT_EQ(Error([&] { FShare->Print(); }),
              QStringLiteral("Das PDF ist geschützt und kann nicht ausgedruckt werden."));
    ShareFile(QStringLiteral("leer.pdf"), MakeTestPdf({}), false);
    EXPECT_EQ(Error([&] { FShare->Print(); }), QStringLiteral("Datei \"%1\" hat keine Seiten").arg(FInfo.Fullname));
    EXPECT_EQ(FPrintDialogs, 0);
    EXPECT_FALSE(QFile::exists(FDir.filePath(QStringLiteral("druck.pdf"))));
}

// A printer that refuses the PDF gets the pages as pictures: pages 2 to 3 in two copies, collated 2,3,2,3,
// uncollated 2,2,3,3; all pages without a range.
TEST_F(ShareActionsTest, PdfPagesArePrintedInCopyAndCollationOrder) {
    ShareContent(QStringLiteral("x.pdf"), ThreePages());
    FChoice.PageRange = false;
    ASSERT_EQ(Error([&] { FShare->Print(); }), QString());
    EXPECT_TRUE(ReadAll(LpJob()).startsWith("%PDF-")); // offered as PDF first
    EXPECT_EQ(FDialogMaxPage, 3);
    const QList<double> single = PrintedPageBrightness();
    ASSERT_EQ(single.size(), 3);
    EXPECT_GT(single[0], single[1] + 1);
    EXPECT_GT(single[1], single[2] + 1);
    const double page2 = single[1];
    const double page3 = single[2];
    const auto pageOf = [&](double ABrightness) {
        return std::abs(ABrightness - page2) < std::abs(ABrightness - page3) ? 2 : 3;
    };

    const struct {
        bool Collate;
        QList<int> Expected;
    } cases[] = {{true, {2, 3, 2, 3}}, {false, {2, 2, 3, 3}}};
    for (const auto& c : cases) {
        FChoice = TPrintChoice{QString(), true, 2, 3, 2, c.Collate};
        ASSERT_EQ(Error([&] { FShare->Print(); }), QString());
        QList<int> printed;
        for (double b : PrintedPageBrightness())
            printed << pageOf(b);
        EXPECT_EQ(printed, c.Expected) << c.Collate;
    }
    // The job carries the document's title.
    QByteArray info;
    RunTool(QStringLiteral("pdfinfo"), {FDir.filePath(QStringLiteral("druck.pdf"))}, &info);
    EXPECT_TRUE(info.contains("Niederschrift")) << info.constData();
    // A cancelled dialog prints nothing.
    QFile::remove(FDir.filePath(QStringLiteral("druck.pdf")));
    FPrintAnswer = false;
    EXPECT_EQ(Error([&] { FShare->Print(); }), QString());
    EXPECT_FALSE(QFile::exists(FDir.filePath(QStringLiteral("druck.pdf"))));
}

// A PDF goes to lp as PDF: the range, copies, collation, title and printer as options, the document on its
// standard input (no plain copy on disk), its text still text, and no annotation printed (not even one with
// the print flag).
TEST_F(ShareActionsTest, PdfDocumentsReachLpAsPdfWithTextWithoutAnnotations) {
    QByteArray annotated;
    {
        TFPdf pdf;
        pdf.SetBytes(ThreePages());
        pdf.SetActive(true);
        const auto square = [](TFPdfAnnotFlags AFlags, double ALeft) {
            TFPdfAnnotation a;
            a.Subtype = anSquare;
            a.Flags = AFlags;
            a.HasColor = a.HasInteriorColor = true;
            a.Color = a.InteriorColor = 0xFF000000;
            a.Rectangle = TFPdfRect{ALeft, 300, ALeft + 100, 200};
            return a;
        };
        pdf.AddAnnotation(0, square(afPrint, 100));           // prints
        pdf.AddAnnotation(0, square(TFPdfAnnotFlags(), 350)); // screen only
        pdf.UpdatePage(0);
        annotated = pdf.SaveToBytes();
    }
    ShareContent(QStringLiteral("x.pdf"), annotated);
    FChoice = TPrintChoice{QStringLiteral("Buero-Drucker"), true, 2, 9, 2, true};
    qputenv("LP_TAKES", "1");
    ASSERT_EQ(Error([&] { FShare->Print(); }), QString());
    EXPECT_FALSE(QFile::exists(FDir.filePath(QStringLiteral("druck.pdf")))); // no pictures printed
    EXPECT_EQ(
        QString::fromUtf8(ReadAll(LpArguments())).split(u'\n', Qt::SkipEmptyParts),
        (QStringList{"-d", "Buero-Drucker", "-t", "Niederschrift", "-n", "2", "-o", "collate=true", "-P", "2-3"}));
    EXPECT_EQ(FilesIn(Temp()), QStringList());

    QByteArray text;
    ASSERT_EQ(RunTool(QStringLiteral("pdftotext"), {LpJob(), QStringLiteral("-")}, &text), 0);
    EXPECT_TRUE(text.contains("Seite 2, Zeile 20: Der Rat beschliesst die Vorlage")) << text.left(300).constData();
    EXPECT_TRUE(text.contains("Seite 3, Zeile 45:"));

    // What reached lp has no annotations left, and its page content shows neither square.
    TFPdf job;
    job.SetBytes(ReadAll(LpJob()));
    job.SetActive(true);
    EXPECT_EQ(job.AnnotationCount(0), 0);
    const QImage page = job.RenderPage(
        0, TFPdfRenderGeometry{0, 0, int(job.PageWidth(0)), int(job.PageHeight(0)), rot0}, TFPdfRenderOptions());
    const auto gray = [&](double AX, double AY) { return qGray(page.pixel(int(AX), int(page.height() - AY))); };
    EXPECT_GT(gray(150, 250), 200); // inside the square with the print flag (page coordinates, y up)
    EXPECT_GT(gray(400, 250), 200); // inside the screen-only one
    EXPECT_GT(gray(300, 250), 200); // between them
}

TEST(PrintPageOrder, RangesCopiesAndCollation) {
    const struct {
        int From, To, Copies;
        bool Collate;
        QList<int> Expected;
    } cases[] = {
        {2, 3, 2, true, {2, 3, 2, 3}}, {2, 3, 2, false, {2, 2, 3, 3}},
        {1, 1, 3, true, {1, 1, 1}},    {1, 3, 1, false, {1, 2, 3}},
        {3, 2, 1, true, {}},           {1, 2, 0, true, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TPrinterSupport::PageOrder(c.From, c.To, c.Copies, c.Collate), c.Expected);
    // A range beyond the document is clamped to it.
    EXPECT_EQ(TPrinterSupport::PageOrder(TPrintChoice{QString(), true, 2, 9, 1, true}, 3), (QList<int>{2, 3}));
}

// Other files go to lp with the chosen printer; a copy of content held in memory is wiped afterwards.
TEST_F(ShareActionsTest, OtherFilesAreHandedToLpWithPrinterAndFile) {
    const QString bin = FDir.filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    const QString log = FDir.filePath(QStringLiteral("lp.log"));
    WriteAll(bin + QStringLiteral("/lp"),
             QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n"
                            "eval last=\\${$#}\ncat \"$last\" >> '%1'\nexit ${LP_EXIT:-0}\n")
                 .arg(log)
                 .toUtf8());
    QFile::setPermissions(bin + QStringLiteral("/lp"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ':' + oldPath);

    FChoice.PrinterName = QStringLiteral("Buero-Drucker");
    ShareContent(QStringLiteral("brief.docx"), "Word-Inhalt");
    EXPECT_EQ(Error([&] { FShare->Print(); }), QString());
    const QString copy = Temp() + QStringLiteral("Vorlage.docx");
    EXPECT_EQ(QString::fromUtf8(ReadAll(log)), QStringLiteral("-d\nBuero-Drucker\n--\n%1\nWord-Inhalt").arg(copy));
    EXPECT_FALSE(QFile::exists(copy));

    // A refused job is reported; a plain source is printed in place.
    QFile::remove(log);
    qputenv("LP_EXIT", "1");
    ShareFile(QStringLiteral("liste.odt"), "Liste", false);
    EXPECT_EQ(Error([&] { FShare->Print(); }),
              QStringLiteral("Fehler beim Drucken: 1 (Der Druckauftrag wurde nicht angenommen), Datei: %1")
                  .arg(FInfo.Fullname));
    EXPECT_TRUE(QString::fromUtf8(ReadAll(log)).contains(FInfo.Fullname));
    qunsetenv("LP_EXIT");
    qputenv("PATH", oldPath);
    EXPECT_EQ(FilesIn(Temp()), QStringList());
}

} // namespace
