#pragma once
#include <functional>
#include <string>

#include "../handles/FreeImageHandle.h"
#include "../handles/Owned.h"
#include "ImageFormat.h"
#include "PackedRows.h"

// A captured image written to a file: the formats the program writes, the path a save ends up
// under, and the writes themselves.

// The flags that the library's save is given for the format: JPEG at quality 90 without chroma
// subsampling, the others at the library's defaults.
int librarySaveFlags(ImageFormat format);

// The format's extension, empty for None.
std::string fileExtension(ImageFormat format);

// The path actually written: the extension replaces what follows the file name's last dot,
// or is appended when the file name has no dot; an extension that names the format already (in
// any case, "jpeg" too) stays as it is.
std::string finalSavePath(const std::string& path, ImageFormat format);

// Writes the 32-bit image with 32 bits and the mask when hasAlpha (not for JPEG), else with 24; the
// image is left as it was. The file is written under a temporary name in the same folder and moved
// to its name only once complete (replacing a file of that name): a full disk or a medium pulled out
// leaves no half-written picture under the name, nor the temporary file.
bool saveImage(FIBITMAP* image, bool hasAlpha, const std::string& path, ImageFormat format);

// The same, except that a 24-bit file may leave the image packed in `packed` (restored first if it
// holds one), for an owner that restores it before anything reads the image, or frees it unread.
bool saveImage(FIBITMAP* image, bool hasAlpha, const std::string& path, ImageFormat format, PackedRows& packed);

// The writes of a save, each on its own for the bench; each closes the file, and is false also when
// the close fails (a full disk). writeImageFile: the bitmap as it is; writePacked: an image whose
// rows are packed to 24 bits; writeBmpFrom32: a 32-bit image as a 24-bit BMP, left untouched.
bool writeImageFile(FREE_IMAGE_FORMAT format, FIBITMAP* bitmap, StdFile file);
bool writePacked(FIBITMAP* image, FREE_IMAGE_FORMAT format, StdFile file);
bool writeBmpFrom32(FIBITMAP* image, StdFile file);

// Called with the path of each complete temporary file of a save once it is closed, right before it
// is moved to its name: the moment at which scanners and indexers open a new file (a test plays
// one there). None by default.
using ClosedFileHook = std::function<void(const std::string& temporary)>;
void setClosedFileHook(ClosedFileHook hook);

// Another name for a finished file whose name was taken meanwhile (the next free number); "" gives up.
using NextName = std::function<std::string()>;

// saveImage for numbered captures: the finished file never replaces another, and goes to the names
// nextName gives while its name is taken. The path written, "" when nothing was.
std::string saveImageAs(FIBITMAP* image, bool hasAlpha, const std::string& path, ImageFormat format, PackedRows& packed,
                        const NextName& nextName);

// Why the last save of this thread wrote nothing: the system's code for the error of the step that
// failed (systemError), 0 when the save worked or failed without a system call failing (memory short).
unsigned lastSaveError();
