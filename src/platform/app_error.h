#pragma once

#include <QString>

#include <exception>
#include <string>

// Errors of files, the database, conversions and arithmetic travel as AppError with a Chinese
// message; the event handler that started the work catches it and shows "出错：" + message().
class AppError : public std::exception
{
public:
    explicit AppError(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};
