#pragma once
// The actions of the personal folder and document lists as their tables give them: object name, caption,
// hint, icon of the shared list and category, executed inside the error guard; and the name query they share.
// Thread: user-interface thread only.

#include <QString>

#include <functional>

class QObject;
class TAction;

// A new action owned by AOwner; the hint is the caption unless given.
TAction* MakeListAction(QObject* AOwner, const char* AName, const QString& ACaption, int AIcon,
                        const QString& ACategory, std::function<void()> AExecute, const QString& AHint = QString());

// Asks for a name in an input box. A confirmed name, normalised (line breaks as blanks, ends trimmed), goes to
// ASave inside the error guard, but only while AGuard still exists; a blank one is refused with ABlankError.
void QueryName(QObject* AGuard, const QString& ACaption, const QString& APrompt, const QString& ADefault,
               const QString& ABlankError, std::function<void(const QString& AName)> ASave);
