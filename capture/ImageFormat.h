#pragma once

// The formats a capture is saved in; None names none, and nothing is written.
enum class ImageFormat { None, Png, Jpeg, Bmp };
