// Sign-out of all four roles: the sign-out actions of the operator shell, the
// office shell, the client portal and the technician's bar call
// performLogout. The session change rebuilds the router, which shows the
// login page; remembered credentials and all local data stay.
//
// Not here: the forced logout after the backend revoked the account, which
// the periodic sync runs (it sets the reason, ends the session and signs out
// of the backend, and leaves the shells' sections and the tour flag alone).
#pragma once

class ProviderContainer;

// In this order: ends the session; sends every shell back to its first
// section; clears the tour's once-per-run flag; starts the backend sign-out
// without waiting for it.
void performLogout(ProviderContainer &container);

// The second step: the shells' section indexes to 0, the client portal's
// tab request to none.
void _resetShellNavigation(ProviderContainer &container);
