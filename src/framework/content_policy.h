#pragma once

#include <string>
#include <string_view>

namespace nolu::framework {

/// The page document carrying the program's content security policy as a
/// <meta http-equiv="Content-Security-Policy"> element: Qt WebEngine 6.4
/// cannot add response headers to a custom scheme's replies, so the policy
/// travels in the document. It goes right after the charset declaration of
/// the head (else right after "<head>", else at the very start), before any
/// script or style sheet it governs. An empty policy leaves the document as it is.
std::string apply_content_security_policy(std::string_view html, std::string_view policy);

}  // namespace nolu::framework
