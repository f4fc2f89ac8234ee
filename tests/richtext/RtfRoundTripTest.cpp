// Documents written by our writer and read back keep their text and every attribute.
