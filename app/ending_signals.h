#pragma once
// SIGTERM, SIGINT and SIGHUP end the program in order (CTessarineApp::EndInOrder) instead of
// killing it in the middle of a store change. The handler itself only writes the signal's
// number to a pipe, which is all it may safely do; the user-interface thread reads the pipe and
// does the ending.

// Installs the handlers. Call once, on the user-interface thread, once the QApplication exists.
// False when the pipe could not be made (the signals then keep their default action).
bool InstallEndingSignals();
