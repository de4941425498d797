/*
 * Turns system error numbers into short reason phrases from the string table and combines a file
 * path with such a phrase into the sentence a failed file operation shows the user.
 */
#include "common/io/FileError.hpp"

#include <cerrno>

#include "common/StringTable.hpp"
#include "common/TextIds.hpp"

namespace velmar::common {

std::string ErrnoText(int error) {
    // Codes that mean the same thing to the user share one phrase, as EACCES and EPERM do, or
    // EMFILE and ENFILE.
    switch (error) {
        case EACCES:
        case EPERM:
            return LoadText(text::kReasonAccess);
        case ENOSPC:
            return LoadText(text::kReasonNoSpace);
        case EDQUOT:
            return LoadText(text::kReasonQuota);
        case EROFS:
            return LoadText(text::kReasonReadOnlyFs);
        case ENOENT:
            return LoadText(text::kReasonMissing);
        case ENOTDIR:
            return LoadText(text::kReasonNotDirectory);
        case EEXIST:
            return LoadText(text::kReasonExists);
        case EISDIR:
            return LoadText(text::kReasonIsDirectory);
        case EIO:
            return LoadText(text::kReasonIo);
        case ENAMETOOLONG:
            return LoadText(text::kReasonNameTooLong);
        case EFBIG:
            return LoadText(text::kReasonTooLarge);
        case EMFILE:
        case ENFILE:
            return LoadText(text::kReasonTooManyFiles);
        case EBUSY:
        case ETXTBSY:
            return LoadText(text::kReasonBusy);
        default:
            // Any code without its own phrase, such as ELOOP, still gets a phrase carrying its
            // number.
            return FormatText(text::kReasonOther, {error});
    }
}

std::string ErrorCodeText(const std::error_code& code) {
    // Only these two categories hold errno numbers; a value from any other category could collide
    // with one, so it never reaches the switch.
    if (code.category() == std::generic_category() || code.category() == std::system_category()) {
        return ErrnoText(code.value());
    }
    return FormatText(text::kReasonOther, {code.value()});
}

std::string FileErrorText(int id, const std::string& path, int error) {
    // The format takes the path first and the reason second.
    return FormatText(id, {path, ErrnoText(error)});
}

}  // namespace velmar::common
