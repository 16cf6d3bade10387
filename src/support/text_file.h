// The program's text files: sheet-number files, result files, settings.
// On disk they are GBK (code page 936) with CR LF line ends; characters that GBK cannot hold
// are written in GB18030, its superset, so nothing is lost. Input lines may end in CR LF, a
// lone CR or a lone LF. A file that starts with a UTF-8 byte-order mark, or that is valid UTF-8
// with non-ASCII bytes, is read as UTF-8, unless its only non-ASCII bytes are two-byte pairs
// that are valid GBK as well (GBK Chinese that happens to look like UTF-8 Greek or Cyrillic).
// Inside the program all text is UTF-8.
#pragma once

// The whole of it, by job: the I/O errors, the encodings, the reader and the writer.
#include "support/io_error.h"
#include "support/text_codec.h"
#include "support/text_reader.h"
#include "support/text_writer.h"
