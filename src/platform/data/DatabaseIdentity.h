// Which database a connection string reaches, so that a string that came with a file from elsewhere
// can be matched with the user's own aliases.
#pragma once
#include <QString>

// A text that two connection strings share when they reach the same database through the same
// driver: the driver (its library when odbcinst.ini lists it) and where the database is (file,
// server, port, database name), a data source's own values filled in; nothing else of the string
// counts (options, users, passwords). Empty when the string leads nowhere here. A data-link file
// that the string names is read only when followDataLink; otherwise its name is what counts.
QString DatabaseIdentity(const QString& connectionString, bool followDataLink);

// The database a connection string reaches, as a user reads it: the file, or the driver (or data
// source) with the server, port and database; the string without its passwords when it leads nowhere.
QString DatabaseDescription(const QString& connectionString);
