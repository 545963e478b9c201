// Placeholder until the real reader arrives: installs nothing and posts nothing.
function installJixExternalBaccarat(nonce, frameID, debugDiagnostics) {}
