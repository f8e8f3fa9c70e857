#pragma once
// The head of an HTTP/1.1 request: its request line and header lines, as the
// loopback server reads them off a connection. Pure text in, fields out, so
// the same code serves the socket loop and the fuzz harness.

#include <cstddef>
#include <string>
#include <string_view>

#include "tools/devserver/LoopbackServer.h"

namespace devserver {

/// Fills `request` (method, path, query, headers in lower case) from `head`,
/// the text before the blank line, and `bodyLength` from Content-Length.
/// False when the request line lacks its parts or Content-Length is not a
/// decimal number of at most `maxBodyBytes`.
bool parseRequestHead(std::string_view head, std::size_t maxBodyBytes, ServerRequest& request, std::size_t& bodyLength);

/// `text` with ASCII letters in lower case (header names and tokens are case-blind).
std::string toLowerAscii(std::string text);

} // namespace devserver
