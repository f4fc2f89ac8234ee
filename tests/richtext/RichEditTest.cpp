// The rich-text control: files, plain text, attributes, formatting, lines, printing.
