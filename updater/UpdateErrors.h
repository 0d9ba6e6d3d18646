// The error codes that the updater's tasks report to the process controller.
#pragma once

enum UpdateError {
    UPDATE_ERROR_NONE = -1,
    UPDATE_ERROR_UNKNOWN = 0,
    UPDATE_ERROR_NOCONNECTION = 1,
    UPDATE_ERROR_SERVER = 2,
    UPDATE_ERROR_NODISKSPACE = 3,
    UPDATE_ERROR_FILENOTFOUND = 4,
    UPDATE_ERROR_COPYFILE = 5,
    UPDATE_ERROR_DELETEFILE = 6,
    UPDATE_ERROR_RUNFILE = 7,
    UPDATE_ERROR_CLOSEAPP = 8,
    UPDATE_ERROR_FILECORRUPT = 9,
    UPDATE_ERROR_NONEWVERSION = 10,
    UPDATE_ERROR_WRITEFILE = 11,
    UPDATE_ERROR_UNZIPFILE = 12,
    // The build carries no maker key: no description can be verified, so nothing is fetched.
    UPDATE_ERROR_NOKEY = 13,
};
