#pragma once

// Numbers the host's engines and bus speak, named once for every folder of the plug-in.
namespace KivChat::EngineCodes {

// Status of a transfer that ended well.
constexpr int TransferDone = 1;
// Status of a transfer the server refuses until the client is upgraded.
constexpr int UpgradeErrorNo = 20777;
// The messages module, as the host numbers its sub-modules.
constexpr int MessagesModule = 1;

} // namespace KivChat::EngineCodes
