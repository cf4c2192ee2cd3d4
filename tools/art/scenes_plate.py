def render():
    raise NotImplementedError
