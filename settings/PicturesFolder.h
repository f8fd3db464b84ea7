#pragma once
#include <string>

// The user's Pictures folder ("Bilder" on a German Windows), where captures go while the
// "Ausgabeordner" is empty: the current directory is often the program's own folder, which a
// user cannot write. With a trailing backslash; empty when the system names none.
std::string picturesFolder();

// The same folder as the system names it, without the trailing backslash, for showing it.
std::wstring picturesFolderName();
