// The engine's result codes. Every engine operation returns 0 or one of these;
// the error box turns a code into its message.
#pragma once

constexpr short kEngineOk = 0;
constexpr short kEngineDriveNotReady = 1;
constexpr short kEngineDirNotFound = 2;  // the directory of a table name does not exist
constexpr short kEngineFileBusy = 3;     // a whole-table operation found the file locked
constexpr short kEngineFileNotFound = 5;
constexpr short kEngineTableCorrupt = 6;      // not a table of ours, or damaged
constexpr short kEngineNoAccess = 12;         // protected table, no matching password registered
constexpr short kEngineTypeMismatch = 30;     // get/put of a type the field does not have
constexpr short kEngineOutOfRange = 31;       // argument out of range (record number, size, count)
constexpr short kEngineInvalidArgument = 33;  // null pointer, bad type string, bad mode
constexpr short kEngineNoMemory = 40;
constexpr short kEngineDiskFull = 41;
constexpr short kEngineNoTableHandle = 72;
constexpr short kEngineBadDate = 73;
constexpr short kEngineBadFieldName = 74;
constexpr short kEngineBadFieldHandle = 75;
constexpr short kEngineBadTableHandle = 76;
constexpr short kEngineNotInitialised = 78;
constexpr short kEngineStructureDiffers = 81;
constexpr short kEngineAlreadyInitialised = 82;
constexpr short kEngineTableOpen = 83;  // not allowed on a table that is open
constexpr short kEngineNotFound = 89;   // record not found
constexpr short kEngineKeyViolation = 97;
constexpr short kEngineBadTableName = 99;
constexpr short kEngineEndOfTable = 101;
constexpr short kEngineStartOfTable = 102;
constexpr short kEngineNoRecordHandle = 103;
constexpr short kEngineBadRecordHandle = 104;
constexpr short kEngineEmptyTable = 105;
constexpr short kEngineBufferTooSmall = 117;
constexpr short kEngineTableBusy = 118;  // another program holds the write lock
constexpr short kEngineTableNotFound = 120;
constexpr short kEngineWriteProtected = 124;
constexpr short kEngineHardwareError = 126;  // an I/O error of the host
