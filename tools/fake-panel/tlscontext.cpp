#include "tlscontext.h"

#include <cstdio>
#include <ctime>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

std::string lastError()
{
    // ERR_get_error() takes the oldest entry from the thread's error queue, so this tells of the
    // first failure still queued.
    char text[256];
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    return text;
}

bool addExtension(X509* certificate, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Subject and issuer are the same certificate because it signs itself.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension)
        return false;
    X509_add_ext(certificate, extension, -1);
    // X509_add_ext() stores a copy, so this one is still ours to free.
    X509_EXTENSION_free(extension);
    return true;
}

} // namespace

TlsContext::~TlsContext()
{
    if (m_context)
        SSL_CTX_free(m_context);
}

bool TlsContext::create(const std::string& certificatePath, std::string& error)
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    bool ok = key && certificate;
    if (ok) {
        // Version numbers count from 0: 2 means X.509 v3, the version that allows extensions.
        X509_set_version(certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), static_cast<long>(std::time(nullptr)));
        // Backdated by an hour, so a client with a slightly slow clock does not find it not yet
        // valid.
        X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 30L * 24 * 3600);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("fake-panel"), -1, -1, 0);
        X509_set_issuer_name(certificate, name);
        // Signing comes last because it covers all the fields set before. X509_sign() returns the
        // signature's length, hence > 0.
        ok = addExtension(certificate, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") &&
             addExtension(certificate, NID_basic_constraints, "critical,CA:TRUE") &&
             X509_sign(certificate, key, EVP_sha256()) > 0;
    }
    if (ok) {
        m_context = SSL_CTX_new(TLS_server_method());
        // The certificate goes in first, so that loading the key also checks that the two match.
        ok = m_context && SSL_CTX_use_certificate(m_context, certificate) == 1 &&
             SSL_CTX_use_PrivateKey(m_context, key) == 1;
    }
    if (ok) {
        if (std::FILE* file = std::fopen(certificatePath.c_str(), "w")) {
            PEM_write_X509(file, certificate);
            std::fclose(file);
        }
    } else {
        error = "could not make a TLS certificate: " + lastError();
    }
    // The context holds its own references, and both calls accept null, so this serves success and
    // failure alike.
    X509_free(certificate);
    EVP_PKEY_free(key);
    return ok;
}
