// Placeholder until the real reader arrives: creates its page object, switches nothing and posts nothing.
function installJixConfirmedRoomNavigation(profile, nonce, owner, options) {
  const navigator = {
    jixOwns(candidateNonce, candidateOwner) { return candidateNonce === nonce && candidateOwner === owner; },
    async execute(command) { return { state: 'blocked', reason: 'unsupported' }; },
    stop() { if (window.__jixConfirmedRoomNavigationV1 === navigator) delete window.__jixConfirmedRoomNavigationV1; },
  };
  window.__jixConfirmedRoomNavigationV1 = navigator;
}
