/*
 * Shows the persons of the directory group chosen in the base data list, loaded through
 * TPersonDetailSource with a detail line each. OnBaseDataSelect stores that group so a later
 * InternalLoad reloads it. The call and e-mail actions look up the selected person again, offer
 * that person's numbers or addresses in a selection dialog and pass the choice to CallPhone or
 * SendMail. Clicking a person opens it through the form actions.
 */
#include "eListViewPersons.h"

#include "dResources.h"
#include "fDialogSelectPhoneEmail.h"
#include "uAction.h"
#include "uBaseSystem.h"
#include "uListViewLines.h"
#include "uMessageDialogs.h"
#include "uPersonDetails.h"
#include "uSupportLinks.h"

namespace {

constexpr int CallIcon = 47;
constexpr int MailIcon = 31;

// Only committees, functions and parties select a person list.
bool IsDirectoryGroup(TObjectType AType) {
    return AType == TObjectType::otCommittee || AType == TObjectType::otFunction || AType == TObjectType::otParty;
}

} // namespace

const QString TPersonListViewFrame::NoPhone = QStringLiteral("Kontakt hat keine Telefonnummer!");
const QString TPersonListViewFrame::NoMail = QStringLiteral("Kontakt hat keine E-Mail!");

TPersonListViewFrame::TPersonListViewFrame(QWidget* AOwner) : TListViewFrame(AOwner) {
    // Until a group is chosen, InternalLoad asks the person source with an empty ID.
    fContextObjectID.clear(); // no group chosen yet: an empty ID for the person source
    ListView->setAccessibleName(QStringLiteral("Personen"));
    actPersonCall = new TAction(QStringLiteral("actPersonCall"), QStringLiteral("Anrufen"), this);
    actPersonCall->setIcon(TdmResources::Instance().Icon(CallIcon));
    actPersonCall->SetOnExecute([this] { CallPerson(); });
    actPersonSendMail = new TAction(QStringLiteral("actPersonSendMail"), QStringLiteral("E-Mail senden"), this);
    actPersonSendMail->setIcon(TdmResources::Instance().Icon(MailIcon));
    actPersonSendMail->SetOnExecute([this] { MailPerson(); });
    for (TAction* action : {actPersonCall, actPersonSendMail}) {
        // Both actions are enabled only while a person is selected, and both appear in the list's
        // menu.
        action->SetOnUpdate([this](TAction* AAction) { AAction->setEnabled(HasSelectedObject()); });
        ActionListMenu.append(action);
    }
    ClickObjectEvents().Add(this, &TPersonListViewFrame::OnClickObject);
}

TPersonListViewFrame::~TPersonListViewFrame() = default;

void TPersonListViewFrame::InternalLoad() { LoadPersons(fContextObjectID, fContextObjectType); }

void TPersonListViewFrame::OnBaseDataSelect(QObject*, const QString& aObjectID, TObjectType aObjectType, const QString&,
                                            TObjectType) {
    // Other object types leave the current list unchanged.
    if (!IsDirectoryGroup(aObjectType))
        return;
    // Keeps the group so InternalLoad can reload the same list later.
    fContextID = aObjectID;
    fContextObjectID = aObjectID;
    fContextObjectType = aObjectType;
    LoadPersons(aObjectID, aObjectType);
    fLoaded = true;
    NotifySelectedObject(false);
}

// Lines are built before ReloadLines so the view is rebuilt in one pass from ready data.
void TPersonListViewFrame::LoadPersons(const QString& AContextID, TObjectType AContextType) {
    TPersonDetailSource source(BaseSystem(), AContextID, AContextType);
    TPersonList persons;
    source.GetPersons(persons);
    QList<TListViewLine> lines;
    lines.reserve(persons.size());
    for (const TPerson& person : std::as_const(persons)) {
        TListViewLine line = ListLines::Person(person);
        line.Detail = source.Detail(person);
        lines.append(std::move(line));
    }
    ReloadLines([&] {
        // With no persons only the "Keine Personen" header is shown; four persons give "Personen
        // (4)".
        if (lines.isEmpty()) {
            AddHeaderItem(QStringLiteral("Keine Personen"));
            return;
        }
        AddHeaderItem(QStringLiteral("Personen (%1)").arg(lines.size()));
        for (const TListViewLine& line : std::as_const(lines))
            AddLine(line);
    });
}

void TPersonListViewFrame::OnClickObject(QObject*, const QString& AObjectID, TObjectType AObjectType, const QString&,
                                         TObjectType) {
    // In select-only mode, or without form actions, a click only selects.
    if (fListViewOptions.Contains(TListViewOption::lvoSelectItemOnly) || !fFormActionsIntf)
        return;
    // If the object cannot be shown, the view steps back.
    if (!fFormActionsIntf->ShowObjectIfExists(AObjectID, AObjectType, true, true))
        fFormActionsIntf->GoBack();
}

void TPersonListViewFrame::CallPerson() {
    if (!HasSelectedObject())
        return;
    // Reads the person again by ID, so the data is current when the action runs.
    const TPerson p = BaseSystem().GetPersonById(SelectedObject().ObjectID);
    // Any one of the four numbers is enough to open the dialog; empty ones are passed as well.
    if (p.FPhone1.isEmpty() && p.FPhone2.isEmpty() && p.FMobile1.isEmpty() && p.FMobile2.isEmpty()) {
        TMessageDialogs::Info(NoPhone);
        return;
    }
    TfrmDialogBasic::Show<TfrmDialogSelectPhoneEmail>(
        this, QStringLiteral("Telefonnummer auswählen"),
        [this, &p](TfrmDialogSelectPhoneEmail* ADialog) {
            ADialog->InitSelectionValues(p.FPhone1, p.FPhone2, p.FMobile1, p.FMobile2);
            ADialog->SetOnClose([this](const QString& AValue) { OnClosePhoneSelectionDialog(AValue); });
        },
        fFormActionsIntf);
}

void TPersonListViewFrame::MailPerson() {
    if (!HasSelectedObject())
        return;
    const TPerson p = BaseSystem().GetPersonById(SelectedObject().ObjectID);
    if (p.FEmail1.isEmpty() && p.FEmail2.isEmpty()) {
        TMessageDialogs::Info(NoMail);
        return;
    }
    TfrmDialogBasic::Show<TfrmDialogSelectPhoneEmail>(
        this, QStringLiteral("E-Mail auswählen"),
        [this, &p](TfrmDialogSelectPhoneEmail* ADialog) {
            // Only two addresses exist, so the last two choices are empty.
            ADialog->InitSelectionValues(p.FEmail1, p.FEmail2, QString(), QString());
            ADialog->SetOnClose([this](const QString& AValue) { OnCloseMailSelectionDialog(AValue); });
        },
        fFormActionsIntf);
}

// The desktop may have no telephony or mail program; that is worth a line in the log, not a box. The
// number or address itself stays out of the log (contact data are kept encrypted).
void TPersonListViewFrame::OnClosePhoneSelectionDialog(const QString& ASelectedValue) {
    // An empty choice does nothing. A failed hand-over is reported as a warning only when form
    // actions are present.
    if (!ASelectedValue.isEmpty() && !CallPhone(ASelectedValue) && fFormActionsIntf)
        fFormActionsIntf->Status(QStringLiteral("Der Anruf konnte nicht an eine Telefonie-Anwendung übergeben werden."),
                                 TStatusType::stWarning, StatusTargetsDefault);
}

void TPersonListViewFrame::OnCloseMailSelectionDialog(const QString& ASelectedValue) {
    // Passes the chosen address with two empty strings, and reports a failure the same way as the
    // phone call.
    if (!ASelectedValue.isEmpty() && !SendMail(ASelectedValue, QString(), QString()) && fFormActionsIntf)
        fFormActionsIntf->Status(QStringLiteral("Die E-Mail konnte nicht an ein E-Mail-Programm übergeben werden."),
                                 TStatusType::stWarning, StatusTargetsDefault);
}
