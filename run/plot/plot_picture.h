// The plot's picture as a PNG file: encoded with WIC in memory, written to a file beside the
// target and moved over it only once whole, so that a full disk or a place that cannot be
// written leaves no partial file behind. On the panel's thread.
#pragma once

#include <windows.h>

#include <string>

namespace varnodelt {

enum class TPictureFailure { None, CannotOpen, NotWritable, DiskFull, WriteFailed, NoMemory };

// Writes `bitmap` (the caller keeps it) as a PNG at `path`, replacing a file there.
TPictureFailure SavePng(HBITMAP bitmap, const std::wstring& path);
// Why, in the host's language.
std::wstring PictureFailureText(TPictureFailure failure);

}  // namespace varnodelt
