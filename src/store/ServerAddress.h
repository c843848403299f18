#pragma once
// The office's database server as the settings name it: a libpq connection string (keyword/value
// form or a postgresql:// URI). A password never comes from here: libpq takes it from its
// password file or service file, or the server trusts the peer or a certificate.
#include <QString>

#include <string>
#include <utility>
#include <vector>

class ServerAddress {
public:
    // Raises ServerSetting when the text cannot be read as a connection string, or when it
    // carries a password (it would then sit in the settings file in the clear).
    static ServerAddress Parse(const QString& conninfo);

    // What messages name: host (or socket folder), port, database and user; never a password.
    const QString& Display() const { return m_display; }
    // The keywords and values to connect with: the setting's own, then the program's defaults
    // for what it leaves out (a time limit on connecting, keep-alives, the application name).
    const std::vector<std::pair<std::string, std::string>>& Options() const { return m_options; }
    // The text as given, which names one server for the process's connections to it.
    const QString& Text() const { return m_text; }

private:
    QString m_text, m_display;
    std::vector<std::pair<std::string, std::string>> m_options;
};
