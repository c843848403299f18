#pragma once
// A customer's map on the office's server written back as a map file.
#include "ServerAddress.h"

#include <QString>

// Writes the customer's rows and own state into a new map file as the editor makes one, under
// the customer's lock; refuses an existing file unless replace, and leaves no half file.
// Reports its outcome; returns whether the file was written.
bool ExportCustomer(const ServerAddress& server, const QString& code, const QString& file,
                    bool replace);
