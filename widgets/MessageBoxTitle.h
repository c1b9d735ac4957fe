#pragma once

class QMessageBox;

namespace DV {

// Widens the box, before it is shown, so that the window manager's title bar has room for
// the whole title beside its buttons: a message box is sized by its text alone.
void fitMessageBoxToTitle(QMessageBox &box);

} // namespace DV
