"""The numpy ufuncs behind nerlo's functions, under the same names. Each takes the function's inputs as
float operands (float32 or float64, rounded to float32 element by element), then as integers the method
number and the temperature-scale number (0 IPTS-68, 1 ITS-90) where the function has them, and gives
float32: ``nerlo.ufuncs.density(S, T, P, 0)`` is ``nerlo.density(S, T, P)``. ``nerlo.density.ufunc`` is
the same object. Use them where a ufunc itself is wanted (``xarray.apply_ufunc``, ``dask.array.map_blocks``,
``numpy.frompyfunc``-style tools); the functions are easier everywhere else."""

from . import _nerlo

for _property_id, _name, _inputs, _options, _ufunc, _masked_ufunc in _nerlo.functions:
    globals()[_name] = _ufunc
del _property_id, _name, _inputs, _options, _ufunc, _masked_ufunc
