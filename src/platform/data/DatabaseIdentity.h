// Which database a connection string reaches, so that a string that came with a file from elsewhere
// can be matched with the user's own aliases.
#pragma once
#include <QString>

// A text that two connection strings share only when they reach the same database the same way: the
// driver (its library when odbcinst.ini lists it) and everything of the family's options that decides
// where the connection goes and how it is protected (server, port, database or file with its links
// resolved, SSL), a data source's own values filled in; users, passwords and other options do not
// count. A data-link file the string names counts by the string it holds, with the items given beside
// it. Empty when the string leads nowhere here.
QString DatabaseIdentity(const QString& connectionString);
// As above; the flag is no longer used (a data link always counts by what it holds).
QString DatabaseIdentity(const QString& connectionString, bool followDataLink);

// Whether both strings reach one database (equal identities, neither empty).
bool SameDatabase(const QString& one, const QString& other);

// The database a connection string reaches, as a user reads it: the file, or the driver (or data
// source) with the server, port and database; the string without its passwords when it leads nowhere.
QString DatabaseDescription(const QString& connectionString);
