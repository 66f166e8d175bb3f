#pragma once
// The one family of errors that the engine and the runtime throw. Script
// bindings translate each into a Lua error in one place (engine/lua).

#include <stdexcept>
#include <string>

namespace Engine {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A caller passed a value that the callee cannot take.
class ArgumentError : public Error {
 public:
  using Error::Error;
};

// Text that should follow a format (a number, a composite format, JSON) does not.
class FormatError : public Error {
 public:
  using Error::Error;
};

// A lookup by key found nothing; the message is the key's text.
class KeyNotFoundError : public Error {
 public:
  using Error::Error;
};

// A handle was used after its object was destroyed.
class MissingObjectError : public Error {
 public:
  using Error::Error;
};

// The file system or a stream failed.
class IOError : public Error {
 public:
  using Error::Error;
};

// A script raised an error; the message carries its traceback.
class ScriptError : public Error {
 public:
  using Error::Error;
};

}  // namespace Engine
