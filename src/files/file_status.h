#pragma once
// Questions about a name in the node directory, asked without opening the
// file for use. None of them throws, waits or prompts.

#include <string>

namespace telvo {

// Something exists under path (a directory counts; a file the door may not
// read is still there).
bool Exists(const std::string& path);

// The file at path can be opened for reading and read: not a directory, nor
// a FIFO, whose reads would wait for a writer.
bool IsReadableFile(const std::string& path);

// A plain file is at path (through a symbolic link, if it is one).
bool IsPlainFile(const std::string& path);

// Anything at all holds the name, a dangling symbolic link included: a
// program writing to path would write through it.
bool NameTaken(const std::string& path);

}  // namespace telvo
