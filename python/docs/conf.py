"""Sphinx: the reference pages of the Python package nerlo, from its docstrings (numpydoc). Built by
`make docs` with the package of the build folder on PYTHONPATH."""

import nerlo

project = "nerlo"
author = "The Nerlo developers"
copyright = "2026, The Nerlo developers"
release = version = nerlo.__version__
extensions = ["sphinx.ext.autodoc", "numpydoc"]
numpydoc_show_class_members = False
numpydoc_class_members_toctree = False
html_theme = "alabaster"
exclude_patterns = ["_build"]

# One section per function, in the catalogue's order, written into functions.rst as Sphinx reads it: a
# function added to the package appears without an edit here.
def functions_page():
    functions = [name for name in nerlo.__all__ if hasattr(getattr(nerlo, name), "ufunc")]
    others = [name for name in nerlo.__all__ if name not in functions and name not in ("ufuncs", "Property")]
    lines = ["Functions", "=========", ""]
    lines += [line for name in functions for line in (f".. autofunction:: nerlo.{name}", "")]
    lines += ["The catalogue and helpers", "=========================", ""]
    lines += [line for name in others for line in (f".. autofunction:: nerlo.{name}", "")]
    lines += [".. autoclass:: nerlo.Property", "", ".. automodule:: nerlo.ufuncs", ""]
    return "\n".join(lines)


def setup(app):
    def read(app, docname, source):
        if docname == "functions":
            source[0] = functions_page()

    app.connect("source-read", read)
