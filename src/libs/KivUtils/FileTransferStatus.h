#pragma once

// Transfer state of file-like messages, kept as an int in the message's local extra
// "transferState". Each operation kind owns five bits: K names the kind, K << 1 in progress,
// K << 2 failed, K << 4 done (K << 3 is unused). Test bits with int(FileTransferStatus::...).
enum class FileTransferStatus : int {
    Upload = 0x1,
    Uploading = 0x2,
    UploadFailed = 0x4,
    Uploaded = 0x10,

    Download = 0x80,
    Downloading = 0x100,
    DownloadFailed = 0x200,
    Downloaded = 0x800,

    Share = 0x4000,
    Sharing = 0x8000,
    ShareFailed = 0x10000,
    Shared = 0x40000,

    SaveToCloud = 0x200000,
    SavingToCloud = 0x400000,
    SaveToCloudFailed = 0x800000,
    SavedToCloud = 0x2000000
};

namespace FileTransferStatusOp {

// The state with the bit set.
inline int mergeTransferStatus(int status, FileTransferStatus bit)
{
    return status | int(bit);
}

// The state without the in-progress, failed and done bits of the kind (the kind bit stays).
// Kind 0 names no kind and changes nothing.
inline int clearTransferStatus(int status, FileTransferStatus kind)
{
    const int k = int(kind);
    return status & ~((k << 1) | (k << 2) | (k << 3) | (k << 4));
}

// The first kind whose bit is set, in the order upload, download, share, save to cloud; 0 when
// none is.
inline FileTransferStatus transferKind(int status)
{
    for (FileTransferStatus kind : {FileTransferStatus::Upload, FileTransferStatus::Download, FileTransferStatus::Share,
                                    FileTransferStatus::SaveToCloud}) {
        if (status & int(kind))
            return kind;
    }
    return FileTransferStatus(0);
}

// Progress in degrees (0..360 while transferred <= total) of a transfer report.
inline int transferProgress(long long transferred, long long total)
{
    if (transferred <= 0)
        return 0;
    const long long step = (total + 359) / 360; // the ceiling of total / 360
    if (step <= 0)
        return 360;
    return int(transferred / step);
}

} // namespace FileTransferStatusOp
