// The till's settings, where the configuration file lies, and the machine's host name.

#pragma once

#include "kit/support/String.h"

// The machine's host name ("Kasse" when it has none that can be read).
BString HostName();

// The till's settings. They start as built-in defaults and are overwritten from the
// attributes of the configuration file; the file's contents are not used and never written.
struct config {
  config() = default;

  // Reads the settings from the attributes of `file` (named like the fields). No file: the
  // defaults stay. A missing attribute keeps that field's value. Values are cut to 255 bytes.
  void ReadConfig(const BString& file);

  BString databasePath{"./ladora.db"};
  BString csvExportPath{"."};
  BString welcomeString1{"Willkommen"};
  BString welcomeString2{"bei der Marlinde"};
  bool shutdownOnExit = true;  // true exactly when the attribute reads "1"
  // The directory for the database's backups; empty: "backup" beside the database file.
  BString backupPath;
  // The shop's PostgreSQL server as a libpq connection string ("host=kasse-server dbname=ladora
  // user=kasse"); empty: this till alone, with its own file only.
  BString shopServer;
  // What names this till in the shop's exports and diagnostics; the host name unless set.
  BString tillName{HostName()};
  int reorderLevel = 5;  // the report lists products on sale with at most this stock
};


// Where the configuration lies: programDir + "./ConfigApp/" + "Ladora.cfg", normalised.
// programDir keeps its trailing "/".
BString ConfigFilePath(const BString& programDir);

// A setting that does not begin with "/" is taken relative to the program's directory
// (programDir + setting, unchanged otherwise); an absolute one is used as it is.
BString ResolvePath(const BString& programDir, const BString& setting);

// Creates the directory part of `path` (everything before its last "/"), one level deep.
// A failure, or a directory that exists already, is ignored.
void CreateParentDirectory(const BString& path);
// Creates `path` itself as a directory, one level deep; failures ignored.
void CreateDirectory(const BString& path);
