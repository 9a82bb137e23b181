#pragma once
// The actions of the personal folder and document lists as their tables give them: object name, caption,
// hint, icon of the shared list and category, executed inside the error guard.
// Thread: user-interface thread only.

#include <QString>

#include <functional>

class QObject;
class TAction;

// A new action owned by AOwner; the hint is the caption unless given.
TAction* MakeListAction(QObject* AOwner, const char* AName, const QString& ACaption, int AIcon,
                        const QString& ACategory, std::function<void()> AExecute, const QString& AHint = QString());
