// Telvo's string table in French and English; the interface language chooses which one
// LoadString reads.
#pragma once

#include "base/CString.h"

enum {
    IDS_TELVO_RESTART = 3,
    IDS_TELVO_YESNO_CHOICES = 4,
    IDS_TELVO_ROW_DELETE_BEFORE_RECEIVE = 5,
    IDS_TELVO_ROW_MACH_SETUP_ACCESS = 6,
    IDS_TELVO_ROW_MACH_DB_NAME = 7,
    IDS_TELVO_ROW_ACTIVE_MACHINE = 8,
    IDS_TELVO_ROW_ASK_FOR_SAVE = 9,
    IDS_TELVO_ROW_SAVE_OVER = 10,
    IDS_TELVO_ROW_LANGUAGE = 11,
    IDS_TELVO_LANGUAGE_CHOICES = 14,
    IDS_TELVO_YES = 15,
    IDS_TELVO_NO = 16,
    IDS_TELVO_ENGLISH = 17,
    IDS_TELVO_FRENCH = 18,
    IDS_TELVO_AUTOMATIC = 26,
    IDS_TELVO_SYSTEM_FOLDER = 27,
    IDS_TELVO_CONFIG_NOT_WRITTEN = 28,
    IDS_TELVO_WEB_ADDRESS = 19,
    IDS_TELVO_CALCULATOR_NONE = 29,
    IDS_TELVO_CALCULATOR_FAILED = 30,
    IDS_TELVO_OPTIONS_CAPTION = 31,
    IDS_TELVO_ABOUT_CAPTION = 33,
    IDS_TELVO_LINE_ENDS_CAPTION = 34,
    IDS_TELVO_SPLASH_NOTICE = 35,
    IDS_TELVO_OLE_FAILED = 100,
    IDS_TELVO_DISK_UNAVAILABLE = 1008,
    IDS_TELVO_DISK_FREE = 1009,
    IDS_TELVO_MEMORY = 1012,
    IDS_TELVO_NO_PRINTER_INFO = 4000,
    IDS_TELVO_NO_PRINTER_DEFAULTS = 4001,
    IDS_TELVO_NOT_FOUND = 5000,
    IDS_TELVO_PORT_NOT_OPENED = 5002,
    IDS_TELVO_LINE_LOST_SEND = 5003,
    IDS_TELVO_LINE_LOST_RECEIVE = 5004,
    IDS_TELVO_END_NOT_RECEIVED = 5005,
    IDS_TELVO_WRITE_FAILED = 5006,
    IDS_TELVO_QUEUE_NOT_EMPTIED = 5007,
    IDS_TELVO_REN_NOT_WRITTEN = 5008,
    IDS_TELVO_APP_TITLE = 57344,
};

// The interface languages of the configuration: 0 automatic, 12 French, 2057 English.
enum { TELVO_LANGUAGE_AUTOMATIC = 0, TELVO_LANGUAGE_FRENCH = 12, TELVO_LANGUAGE_ENGLISH = 2057 };

// Registers the table of the language (12 French, anything else English) for LoadString.
void TelvoSetLanguage(int language);
// The language whose table LoadString reads (12 or 2057).
int TelvoLanguage();

// The author's mail address of the mail and recommend commands.
inline constexpr const char* kTelvoAuthorMail = "telvo@tornvale.example";
