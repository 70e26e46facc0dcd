#pragma once

// Installs the message-box handler of the program: a QMessageBox over the active window, with the
// application name as caption. Calls from other threads wait for the box on the user-interface thread.
void InstallGuiMessageBox();
