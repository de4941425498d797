#pragma once
// A failed file operation as the user is told of it: the error code stays for callers that decide by it
// (a name already taken, a file that is missing), while what() is the sentence a message box or a command
// line shows, naming the file and the reason in the user's language.

#include <string>
#include <system_error>

namespace velmar::common {

class FileError : public std::system_error {
  public:
    FileError(std::error_code code, std::string text) : std::system_error(code), text_(std::move(text)) {}
    const char* what() const noexcept override { return text_.c_str(); }

  private:
    std::string text_;
};

// Why a system call failed, as a short phrase for the user (lower case, no full stop): "нет прав доступа",
// "нет места на диске", ... A code without a phrase of its own gives "системная ошибка N".
std::string ErrnoText(int error);
std::string ErrorCodeText(const std::error_code& code);

// The sentence of string-table text `id` (a format taking the file, then the reason) for `path` and `error`.
std::string FileErrorText(int id, const std::string& path, int error);

}  // namespace velmar::common
