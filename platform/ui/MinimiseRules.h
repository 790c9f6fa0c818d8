// How the programs' dialogs meet a window manager's minimise, which a
// window manager offers for every framed window whatever its kind, and
// which takes the window's owner along with a window that belongs to it.
// A dialog that does not wait for an answer (RIS tags, Find, the text
// editor) stands on its own: minimised, it goes alone and leaves its owner
// and the owner's menus, from which it is chosen back. A modal window
// waits for its answer on the screen: minimised, it is shown again at
// once, with the windows that went with it, since nothing else of the
// program takes input meanwhile. The program's own minimising of a modal
// window (a script run hides its editor) stays as asked.
#pragma once

// Installs the rules for the application's lifetime; both programs and the
// test programs call it once their application exists.
void InstallMinimiseRules();
