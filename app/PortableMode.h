#pragma once

// A marker beside the program makes the copy portable wherever it was started from (a shortcut, a
// launcher, another folder); one in the current directory counts too. It decides which
// configuration file is read.
bool portableMarkerFound();
