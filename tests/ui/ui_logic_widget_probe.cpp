// Compiled against the views' logic library only: must fail, because that library does not see QtWidgets.
#include <QWidget>

int ProbeWidgetSize() { return int(sizeof(QWidget)); }
