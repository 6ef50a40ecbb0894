#pragma once

namespace KivChat {

// The kind of a file, as the host's file pickers and the attachments of class notices name it.
enum class NembrixFileType : int { Image = 0, Video = 1, Document = 2, Unknown = 3 };

} // namespace KivChat
