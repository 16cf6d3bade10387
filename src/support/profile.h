// The settings file's profile (INI) operations: sections "[name]" and "key=value" lines, read
// and written one key at a time. Section and key names match without regard to letter case;
// values are read without blanks at either end and cut to 143 bytes of their GBK form. A write
// replaces the key's line in place or adds the key at the end of its section, adds the section
// at the end of the file or creates the file, and leaves every other line as it was. Each write
// goes to a temporary file in the same folder that then replaces the old file, so a crash never
// leaves half a file. A file that cannot be written is left alone without a word.
#pragma once

#include "support/message.h"

#include <optional>
#include <string>
#include <vector>

namespace gridvane::profile {

// Longest value a read returns, in bytes of GBK.
inline constexpr size_t kValueBytes = 143;

// The value of `key` in `section` of the file, or "" when the file, section or key is missing.
std::string readString(const std::string &path, const std::string &section, const std::string &key);

// The names of the file's sections in order (empty when the file cannot be read).
std::vector<std::string> sectionNames(const std::string &path);

// Sets `key` in `section` to `value`. Returns false when the file could not be written. A key
// that already holds the value leaves the file untouched (`written`, when given, says whether
// the file was replaced).
bool writeString(const std::string &path, const std::string &section, const std::string &key,
                 const std::string &value, bool *written = nullptr);

// The same three over a file's content held in memory, its bytes as they stand on disk (the
// file functions are these over the file): writeStringIn() rewrites `content` as writeString()
// would rewrite the file (an empty content is a file not yet there).
std::string readStringIn(const std::string &content, const std::string &section,
                         const std::string &key);
std::vector<std::string> sectionNamesIn(const std::string &content);
bool writeStringIn(std::string &content, const std::string &section, const std::string &key,
                   const std::string &value);

// Replaces the file with `bytes` as they are, as a write does (atomically, a read-only file
// left alone). For a content changed in memory by writeStringIn(). False on failure.
bool replaceBytes(const std::string &path, const std::string &bytes);

// Reads the whole file as it stands on disk into `bytes` (empty for a file not there). False
// when it is there but cannot be read.
bool readBytes(const std::string &path, std::string &bytes);

// Replaces the whole file with `text` (lines ended by CR LF), atomically. False on failure.
bool replaceFile(const std::string &path, const std::string &text);

// The settings module's key reader and writer over a bare file name in the program's folder.
// mode 1 reads (value receives the text after the first "=" of the first line of the section
// that begins with the key); mode 0 rewrites the key's lines in the section; any other mode
// only reports. Returns the message to show, if any.
std::optional<Message> AccessIniKey(const std::string &programDir, const std::string &fileName,
                                    const std::string &section, const std::string &key,
                                    std::string &value, int FileAttrib);

} // namespace gridvane::profile
