#pragma once

#include <string>

struct ssl_ctx_st;

// The server side of https: a fresh self-signed certificate for 127.0.0.1 and localhost, written as
// PEM next to the media cache so a client can choose to trust it.
class TlsContext
{
public:
    TlsContext() = default;
    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    // Makes the key and certificate; false with the reason in error.
    bool create(const std::string& certificatePath, std::string& error);
    ssl_ctx_st* context() const { return m_context; }

private:
    ssl_ctx_st* m_context = nullptr;
};
