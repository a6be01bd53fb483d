"""The `halvern_engine` extension module."""

from typing import final

__all__ = ["PolicyEngine", "version"]

def version() -> str:
    """Return the package version; a trivial smoke function that confirms the module imports."""

@final
class PolicyEngine:
    """The in-process Halvern policy engine.

    Not subclassable; instances take no attributes of their own. Every method
    raises ``EngineFault`` (a ``BaseException``, not an ``Exception``) on an
    internal fault of the native code.
    """

    def __new__(cls) -> PolicyEngine: ...
    def ready(self) -> bool:
        """True once the engine is constructed."""
    def add_policy(self, policy_json: str) -> None:
        """Load a Cedar policy (a JSON ``Policy``); ValueError for bad JSON, RuntimeError when refused."""
    def authorize(self, request_json: str) -> str:
        """Decide a JSON ``AuthorizationRequest``; returns the ``AuthorizationResponse`` as compact JSON."""
    def attenuate_scope(self, parent_scope_json: str, requested_scope_json: str) -> str:
        """Check a requested sub-agent scope against a granted scope; returns the decision as JSON."""
