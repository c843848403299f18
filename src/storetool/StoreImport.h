#pragma once
// A customer's map file copied into the office's server.
#include "ServerAddress.h"

#include <QString>

// Copies the file (named <five digits>.mdb, read only) into the server as one transaction on the
// customer's rows, under the customer's lock; refuses a customer the server holds rows for
// unless replace. Reports its outcome; returns whether the customer was imported.
bool ImportCustomer(const ServerAddress& server, const QString& file, bool replace);
